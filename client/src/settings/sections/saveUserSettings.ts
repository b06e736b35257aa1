import type { QueryClient } from '@tanstack/react-query';
import client from '../../core/session/client';
import { messageKeys } from '../../messaging';

/** Sends one section's fields of the user settings, then refreshes every reader of them. */
export async function saveUserSettings(queryClient: QueryClient, fields: Record<string, unknown>): Promise<void> {
  await client.put('/user/settings', fields);
  await queryClient.invalidateQueries({ queryKey: messageKeys.userSettings() });
}
