import { EmptyPage } from '../shared/EmptyPage';

export default function AdminPage() {
  return <EmptyPage title="Administration" />;
}
