import { EmptyPage } from '../shared/EmptyPage';

export default function LeaderboardPage() {
  return <EmptyPage title="Classement" />;
}
