import { EmptyPage } from '../shared/EmptyPage';

export default function ActivityFeedPage() {
  return <EmptyPage title="Activité" />;
}
