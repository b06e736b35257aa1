import { EmptyPage } from '../shared/EmptyPage';

export default function FriendsPage() {
  return <EmptyPage title="Tous les amis" />;
}
