import { EmptyPage } from '../shared/EmptyPage';

export default function ExplorePage() {
  return <EmptyPage title="Explorer" />;
}
