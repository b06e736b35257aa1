import { useQuery } from '@tanstack/react-query';
import { adminApi } from './adminApi';
import { adminKeys } from './adminKeys';

/** The server's audit log, shared by the settings dialog and the admin panel; a refusal is not retried. */
export function useAuditLog(serverId: string) {
  return useQuery({ queryKey: adminKeys.audit(serverId), queryFn: () => adminApi.audit(serverId), refetchInterval: 30_000, retry: false });
}
