import { AutoModEditor } from './AutoModEditor';

/** The admin panel's AutoMod tab. */
export function AutoModPanel({ serverId }: { serverId: string }) {
  return (
    <section className="qn-admin-section">
      <AutoModEditor serverId={serverId} variant="panel" />
    </section>
  );
}
