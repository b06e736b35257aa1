import { EmptyPage } from '../shared/EmptyPage';

export default function FriendInvitePage() {
  return <EmptyPage title="Invitation d'ami" />;
}
