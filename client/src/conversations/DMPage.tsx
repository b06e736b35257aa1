import { EmptyPage } from '../shared/EmptyPage';

export default function DMPage() {
  return <EmptyPage title="Messages directs" />;
}
