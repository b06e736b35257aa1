import { EmptyPage } from '../shared/EmptyPage';

export default function ServerDiscoveryPage() {
  return <EmptyPage title="Découvrir des serveurs" />;
}
