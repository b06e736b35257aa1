import { EmptyPage } from '../shared/EmptyPage';

export default function UserProfilePage() {
  return <EmptyPage title="Profil" />;
}
