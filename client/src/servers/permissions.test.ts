import { describe, expect, test } from 'vitest';
import {
  ALL_PERMISSIONS,
  CHANNEL_PERMISSIONS,
  PERMISSION_GROUPS,
  PERMISSIONS,
  Permission,
  channelGates,
  countPermissions,
  grantGroup,
  hasPermission,
  isOwnerOrAdmin,
  parsePermissions,
  permissionCountLabel,
  revokeGroup,
  toWire,
  togglePermission,
  type PermissionGroupKey,
} from './permissions';

const bit = (key: string) => PERMISSIONS.find((p) => p.key === key)!.bit;

describe('permission table', () => {
  test('53 permissions in bit order, each in the group covering its bit', () => {
    expect(PERMISSIONS).toHaveLength(53);
    PERMISSIONS.forEach((p, i) => expect(p.bit).toBe(i));
    expect(Permission.MANAGE_PINS).toBe(4294967296n);
    expect(Permission.FOLLOW_CHANNELS).toBe(4503599627370496n);
    expect(PERMISSIONS.find((p) => p.key === 'USE_APPLICATION_CMDS')).toMatchObject({ label: "Commandes d'application", group: 'channels' });
    expect(PERMISSIONS.find((p) => p.key === 'CREATE_POSTS')!.group).toBe('forum');
  });

  test('the override editor offers 19 permissions with their short labels', () => {
    expect(CHANNEL_PERMISSIONS.map((p) => p.bit)).toEqual([18, 20, 25, 22, 24, 29, 23, 26, 30, 21, 36, 33, 38, 39, 40, 43, 44, 45, 42]);
    expect(CHANNEL_PERMISSIONS[0]!.label).toBe('Voir le salon');
    expect(CHANNEL_PERMISSIONS[14]!.label).toBe("Partager l'écran");
  });
});

const allGroups = (set: bigint) => PERMISSION_GROUPS.reduce((s, g) => grantGroup(s, g.key), set);

describe('set arithmetic', () => {
  test.each<[string, () => bigint, bigint]>([
    ['toggle MANAGE_PINS off a set holding only it', () => togglePermission(4294967296n, bit('MANAGE_PINS')), 0n],
    ['toggle USE_APPLICATION_CMDS on keeps the other bits', () => togglePermission(4294967296n + 1n, bit('USE_APPLICATION_CMDS')), 4294967296n + 2147483648n + 1n],
    ['toggle USE_APPLICATION_CMDS on then off', () => togglePermission(togglePermission(ALL_PERMISSIONS - 2147483648n, 31), 31), ALL_PERMISSIONS - 2147483648n],
    ['"Tout" on Forums & Annonces of an empty set', () => grantGroup(0n, 'forum'), 8444249301319680n],
    ['"Tout" on every group', () => allGroups(0n), 9007199254740991n],
    ['"Tout" is idempotent and leaves other groups', () => grantGroup(grantGroup(1n, 'threads'), 'threads'), 1n + 8589934592n + 17179869184n + 34359738368n + 68719476736n + 137438953472n],
    ['"Aucun" on Salons texte clears bits 18..32 only', () => revokeGroup(ALL_PERMISSIONS, 'channels'), ALL_PERMISSIONS - ((1n << 33n) - (1n << 18n))],
    ['"Aucun" on a group with nothing granted changes nothing', () => revokeGroup(4503599627370496n, 'admin'), 4503599627370496n],
    ['toggling bit 52 on zero', () => togglePermission(0n, 52), 4503599627370496n],
  ])('%s', (_label, run, expected) => {
    expect(run()).toBe(expected);
  });

  test('a set holding only MANAGE_PINS grants it and nothing else', () => {
    const granted = PERMISSIONS.filter((p) => hasPermission(4294967296n, p.bit)).map((p) => p.key);
    expect(granted).toEqual(['MANAGE_PINS']);
  });

  test.each<[bigint, number, string]>([
    [0n, 0, '0/53 permissions'],
    [4294967296n, 1, '1/53 permissions'],
    [8444249301319680n, 4, '4/53 permissions'],
    [9007199254740991n, 53, '53/53 permissions'],
  ])('count of %s', (set, n, label) => {
    expect(countPermissions(set)).toBe(n);
    expect(permissionCountLabel(set)).toBe(label);
  });

  test.each<[PermissionGroupKey, number]>([
    ['admin', 9],
    ['members', 9],
    ['channels', 15],
    ['threads', 5],
    ['voice', 11],
    ['forum', 4],
  ])('group %s holds %i permissions', (key, n) => {
    expect(countPermissions(grantGroup(0n, key))).toBe(n);
  });
});

describe('reading sets from the wire', () => {
  test.each<[unknown, bigint | null]>([
    [9007199254740991, 9007199254740991n],
    ['9007199254740991', 9007199254740991n],
    ['4294967296', 4294967296n],
    [0, 0n],
    // bits beyond the 53 named ones are dropped
    ['18014398509481983', 9007199254740991n],
    [-1, null],
    [1.5, null],
    [2 ** 60, null],
    ['12abc', null],
    ['', null],
    [null, null],
    [undefined, null],
  ])('%j reads as %s', (input, expected) => {
    expect(parsePermissions(input)).toBe(expected);
  });

  test('the wire number is exact above 32 bits', () => {
    expect(toWire(grantGroup(0n, 'forum'))).toBe(8444249301319680);
    expect(toWire(ALL_PERMISSIONS)).toBe(Number.MAX_SAFE_INTEGER);
  });
});

describe('gates', () => {
  const role = (id: string, permissions: unknown, is_everyone = false) => ({ id, permissions, is_everyone });
  const everyone = (permissions: unknown) => role('e', permissions, true);
  const server = (owner_id: string) => ({ owner_id });

  test.each([
    ['owner with no role', { server: server('1'), roles: [everyone(0)], my_role_ids: [] }, '1', true],
    ['only role grants ADMINISTRATOR (value 1)', { server: server('9'), roles: [role('r', 1)], my_role_ids: ['r'] }, '1', true],
    ['role grants MANAGE_CHANNELS as a string', { server: server('9'), roles: [role('r', '524288')], my_role_ids: ['r'] }, '1', true],
    ['numeric role ids compared as text', { server: server('9'), roles: [role('5', 524288)], my_role_ids: [5] }, '1', true],
    ['only USE_APPLICATION_CMDS', { server: server('9'), roles: [role('r', 2147483648)], my_role_ids: ['r'] }, '1', false],
    ['@everyone grants MANAGE_CHANNELS but is not mine', { server: server('9'), roles: [everyone(524288)], my_role_ids: [] }, '1', false],
    ['@everyone grants MANAGE_CHANNELS and is listed as mine', { server: server('9'), roles: [everyone(524288)], my_role_ids: ['e'] }, '1', true],
    ['an admin role I do not hold', { server: server('9'), roles: [role('r', 1)], my_role_ids: [] }, '1', false],
    ['unreadable permissions grant nothing', { server: server('9'), roles: [role('r', 'all')], my_role_ids: ['r'] }, '1', false],
  ])('isOwnerOrAdmin: %s', (_label, detail, userId, expected) => {
    expect(isOwnerOrAdmin(detail, userId)).toBe(expected);
  });

  test.each([
    ['owner', { server: server('1'), roles: [], my_role_ids: [] }, { canPost: true, canManageMessages: true, canManageChannels: true }],
    ['ADMINISTRATOR role', { server: server('9'), roles: [role('r', 1)], my_role_ids: ['r'] }, { canPost: true, canManageMessages: true, canManageChannels: true }],
    ['MANAGE_MESSAGES role', { server: server('9'), roles: [role('r', 4194304)], my_role_ids: ['r'] }, { canPost: true, canManageMessages: true, canManageChannels: false }],
    ['@everyone grants MANAGE_CHANNELS, no role of mine', { server: server('9'), roles: [everyone(524288)], my_role_ids: [] }, { canPost: false, canManageMessages: false, canManageChannels: true }],
    ['high bits only', { server: server('9'), roles: [role('r', 9007199254740991 - 1 - 524288 - 4194304)], my_role_ids: ['r'] }, { canPost: false, canManageMessages: false, canManageChannels: false }],
    ['no detail yet', null, { canPost: false, canManageMessages: false, canManageChannels: false }],
  ])('channelGates: %s', (_label, detail, expected) => {
    expect(channelGates(detail, '1')).toEqual(expected);
  });
});
