import type { QueryKey } from '@tanstack/react-query';
import type { DispatchEnv } from '../core/gateway/dispatch';
import { recordField, textField as str } from '../core/gateway/fields';
import type { GatewayHandler, GatewayMessage } from '../core/gateway/gateway';
import { messageKeys } from '../messaging';
import { serverKeys } from './queryKeys';
import { eventKeys } from './admin/events/eventKeys';
import { ticketKeys } from './tickets/ticketKeys';

/** Server, channel, member and role events: what the server views must refetch, and the toasts. */
export function serverHandlers(env: DispatchEnv): Record<string, GatewayHandler> {
  const qc = env.queryClient;
  const invalidate = (...keys: QueryKey[]) => keys.forEach((queryKey) => void qc.invalidateQueries({ queryKey }));
  const remove = (...keys: QueryKey[]) => keys.forEach((queryKey) => qc.removeQueries({ queryKey }));
  const bySid = (fn: (sid: string, m: GatewayMessage) => void): GatewayHandler => (m) => {
    const sid = str(m.server_id);
    if (sid) fn(sid, m);
  };
  const excluded = (text: string, withBans: boolean) =>
    bySid((sid) => {
      invalidate(serverKeys.members(sid));
      env.toast.error(text, { duration: 6000 });
      invalidate(serverKeys.servers());
      remove(serverKeys.server(sid), serverKeys.members(sid));
      if (withBans) remove(serverKeys.bans(sid));
      env.navigate('/');
    });
  const serverOnly = bySid((sid) => invalidate(serverKeys.server(sid)));
  const serverEvents = bySid((sid) => invalidate(eventKeys.serverEvents(sid), eventKeys.calendar(sid)));
  const tickets = bySid((sid) => invalidate(ticketKeys.tickets(sid)));

  return {
    CHANNEL_UPDATE: serverOnly,
    CHANNEL_CREATE: serverOnly,
    CHANNEL_DELETE: serverOnly,
    CHANNEL_ARCHIVE_UPDATE: serverOnly,
    CHANNELS_REORDER: serverOnly,
    SERVER_UPDATE: bySid((sid) => invalidate(serverKeys.server(sid), serverKeys.servers())),
    EMOJI_CREATE: bySid((sid) => invalidate(serverKeys.emojis(sid), messageKeys.customEmojis(sid))),
    EMOJI_DELETE: bySid((sid) => invalidate(serverKeys.emojis(sid), messageKeys.customEmojis(sid))),
    CATEGORY_CREATE: bySid((sid) => invalidate(serverKeys.server(sid), serverKeys.categories(sid))),
    CATEGORY_DELETE: bySid((sid) => invalidate(serverKeys.server(sid), serverKeys.categories(sid))),
    CHANNEL_PERMISSION_UPDATE: (m) => {
      const sid = str(m.server_id);
      const cid = str(m.channel_id);
      if (sid) invalidate(serverKeys.server(sid));
      if (cid) invalidate(serverKeys.channelPermissions(cid));
    },
    MEMBER_JOIN: bySid((sid) => invalidate(serverKeys.members(sid), serverKeys.server(sid))),
    MEMBER_LEAVE: bySid((sid) => invalidate(serverKeys.members(sid), serverKeys.server(sid))),
    MEMBER_REMOVE: bySid((sid) => invalidate(serverKeys.members(sid), serverKeys.server(sid))),
    MEMBER_UNBAN: bySid((sid) => invalidate(serverKeys.bans(sid), serverKeys.members(sid))),
    MEMBER_KICKED: excluded('Vous avez été expulsé du serveur', false),
    MEMBER_BANNED: excluded('Vous avez été banni du serveur', true),
    SERVER_DELETE: bySid((sid) => {
      invalidate(serverKeys.servers());
      remove(serverKeys.server(sid));
      env.navigate('/');
    }),
    MEMBER_TIMEOUT: bySid((sid, m) => {
      const uid = str(m.user_id);
      if (uid && uid !== env.meId) invalidate(serverKeys.members(sid));
    }),
    MEMBER_TIMEOUT_LIFTED: bySid((sid) => invalidate(serverKeys.members(sid))),
    ROLE_CREATE: serverOnly,
    ROLE_UPDATE: serverOnly,
    ROLE_DELETE: serverOnly,
    MEMBER_ROLE_UPDATE: bySid((sid) => invalidate(serverKeys.server(sid), serverKeys.members(sid), serverKeys.membersDetailed(sid))),
    MEMBER_TAG_ASSIGN: bySid((sid) => invalidate(serverKeys.membersDetailed(sid))),
    MEMBER_TAG_REMOVE: bySid((sid) => invalidate(serverKeys.membersDetailed(sid))),
    SERVER_TAG_CREATE: bySid((sid) => invalidate(serverKeys.tags(sid))),
    SERVER_TAG_DELETE: bySid((sid) => invalidate(serverKeys.tags(sid))),
    USER_UPDATE: (m) => {
      const user = recordField(m.user);
      if (user && str(user.id)) invalidate(serverKeys.allMembers());
    },
    SERVER_EVENT_CREATE: serverEvents,
    SERVER_EVENT_UPDATE: serverEvents,
    SERVER_EVENT_DELETE: serverEvents,
    EVENT_RSVP_UPDATE: serverEvents,
    TICKET_CREATE: tickets,
    TICKET_UPDATE: tickets,
    TICKET_CATEGORY_CREATE: bySid((sid) => invalidate(ticketKeys.categories(sid))),
    SERVER_BOOST: (m) => env.toast.success(`${str(m.username) ?? 'Un membre'} a boosté le serveur !`, { icon: '🚀', duration: 5000 }),
  };
}
