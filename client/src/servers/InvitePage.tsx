import { EmptyPage } from '../shared/EmptyPage';

export default function InvitePage() {
  return <EmptyPage title="Invitation" />;
}
