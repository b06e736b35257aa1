import { EmptyPage } from '../shared/EmptyPage';

export default function ServerAdminPage() {
  return <EmptyPage title="Administration du serveur" />;
}
