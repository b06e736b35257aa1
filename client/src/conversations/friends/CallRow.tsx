import { useNavigate } from 'react-router';
import { FriendAvatar } from './FriendAvatar';
import { callDirection, callOutcome } from './friendModel';
import type { CallEntry } from './friendsApi';

/** `time` is the start time already formatted for the user's settings. */
export function CallRow({ call, time }: { call: CallEntry; time: string }) {
  const navigate = useNavigate();
  const { text, missed } = callOutcome(call);
  const icon = missed ? '↙✕' : call.direction === 'outgoing' ? '↗' : '↙';
  const video = call.call_type === 'video';
  const body = (
    <>
      <FriendAvatar name={call.other_user.username} avatar={call.other_user.avatar} />
      <span className="qn-friend-names">
        <span className="qn-friend-name">{call.other_user.username}</span>
        <small className={missed ? 'qn-call-missed' : undefined}>
          <span aria-hidden="true">{icon} </span>
          {`${callDirection(call.direction)} · ${text}`}
        </small>
      </span>
      <span className="qn-call-meta">
        <span role="img" aria-label={video ? 'Appel vidéo' : 'Appel vocal'} title={video ? 'Appel vidéo' : 'Appel vocal'}>
          {video ? '🎥' : '📞'}
        </span>
        <time dateTime={call.started_at}>{time}</time>
      </span>
    </>
  );
  return (
    <li className={missed ? 'qn-friend-row qn-call-row qn-call-missed' : 'qn-friend-row qn-call-row'}>
      {call.dm_id ? (
        <button type="button" className="qn-call-open" title="Ouvrir la conversation" aria-label={`Ouvrir la conversation avec ${call.other_user.username}`} onClick={() => navigate(`/dms/${call.dm_id}`)}>
          {body}
        </button>
      ) : (
        body
      )}
    </li>
  );
}
