import { EmptyPage } from '../shared/EmptyPage';

export default function SavedPage() {
  return <EmptyPage title="Messages enregistrés" />;
}
