import client from '../../core/session/client';
import { withDefaults, type AutoModConfig } from './automodModel';
import type { AuditEntry } from './auditModel';
import type { ReportRecord } from './reportsModel';
import type { ServerStats } from './statsModel';

const sid = (id: string) => `/servers/${encodeURIComponent(id)}`;
const list = <T>(data: unknown): T[] => (Array.isArray(data) ? (data as T[]) : []);
const withTextId = <T extends { id: unknown }>(r: T) => ({ ...r, id: String(r.id) });

export const adminApi = {
  audit: async (id: string) => list<AuditEntry>((await client.get(`${sid(id)}/audit`)).data).map(withTextId),
  automod: async (id: string) => withDefaults((await client.get(`${sid(id)}/automod`)).data),
  saveAutomod: (id: string, config: AutoModConfig) => client.put(`${sid(id)}/automod`, config),
  stats: async (id: string) => (await client.get(`${sid(id)}/stats`)).data as ServerStats,
  reports: async (id: string) => list<ReportRecord>((await client.get(`${sid(id)}/reports`)).data).map(withTextId),
  settleReport: (id: string, reportId: string, status: 'resolved' | 'dismissed') =>
    client.patch(`${sid(id)}/reports/${encodeURIComponent(reportId)}`, { status }),
  channels: async (id: string) => list<{ id: string; name: string; type: string }>((await client.get(`${sid(id)}/channels`)).data).map(withTextId),
  purge: async (channelId: string, body: { before?: string; limit: number }) =>
    (await client.post(`/channels/${encodeURIComponent(channelId)}/purge`, body)).data as { deleted: number },
};
