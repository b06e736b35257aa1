import { EmptyPage } from '../shared/EmptyPage';

interface Props {
  /** set when shown in the split pane, which passes its own channel */
  splitChannelId?: string;
}

export default function ChannelPage({ splitChannelId }: Props) {
  if (splitChannelId) return <section className="qn-empty-page" aria-label={`Canal ${splitChannelId}`} />;
  return <EmptyPage title="Serveur" />;
}
