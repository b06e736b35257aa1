import { useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { serverKeys } from './queryKeys';
import { errorText } from '../core/session/client';
import { serverCalls } from './serverApi';

export function BoostBar({ serverId, level, count }: { serverId: string; level: number; count: number }) {
  const queryClient = useQueryClient();
  const boost = () =>
    serverCalls.boost(serverId).then(
      () => {
        void queryClient.invalidateQueries({ queryKey: serverKeys.server(serverId) });
        void queryClient.invalidateQueries({ queryKey: serverKeys.channels(serverId) });
      },
      (err) => toast.error(errorText(err, 'Impossible de booster')),
    );
  return (
    <>
      <button type="button" className="qn-boost-button" onClick={boost}>
        ⚡ Booster le serveur
      </button>
      {level > 0 && (
        <div className={`qn-boost-banner qn-boost-${Math.min(level, 3)}`}>
          {level >= 2 && <span aria-hidden="true">✦ </span>}
          {`Niveau ${Math.min(level, 3)} · ${count} boost${count > 1 ? 's' : ''}`}
        </div>
      )}
    </>
  );
}
