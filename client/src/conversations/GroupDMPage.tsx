import { EmptyPage } from '../shared/EmptyPage';

export default function GroupDMPage() {
  return <EmptyPage title="Groupe" />;
}
