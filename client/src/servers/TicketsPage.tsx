import { EmptyPage } from '../shared/EmptyPage';

export default function TicketsPage() {
  return <EmptyPage title="Tickets" />;
}
