import { Suspense, lazy, type ComponentType, type ReactNode } from 'react';
import { Route, Routes, createRoutesFromChildren, matchRoutes, type RouteObject } from 'react-router';
import { Spinner } from '../shared/Spinner';
import { isDesktopHost } from '../core/session/env';
import { RequireAuth, RootRedirect } from '../core/session/gates';
import { MainLayout } from './MainLayout';

/** A page module loaded on first use, with the spinner in its place meanwhile. */
function lazyPage(load: () => Promise<{ default: ComponentType }>) {
  const Page = lazy(load);
  return function LazyPage() {
    return (
      <Suspense fallback={<Spinner />}>
        <Page />
      </Suspense>
    );
  };
}

const LoginPage = lazyPage(() => import('../auth/LoginPage'));
const RegisterPage = lazyPage(() => import('../auth/RegisterPage'));
const VerifyEmailPage = lazyPage(() => import('../auth/VerifyEmailPage'));
const LandingPage = lazyPage(() => import('../auth/LandingPage'));
const InvitePage = lazyPage(() => import('../servers/InvitePage'));
const FriendInvitePage = lazyPage(() => import('../conversations/friends/FriendInvitePage'));
const SettingsPage = lazyPage(() => import('../settings/SettingsPage'));
const FriendsPage = lazyPage(() => import('../conversations/friends/FriendsPage'));
const UserProfilePage = lazyPage(() => import('../settings/UserProfilePage'));
const SavedPage = lazyPage(() => import('../messaging/SavedPage'));
const ExplorePage = lazyPage(() => import('../settings/ExplorePage'));
const ServerDiscoveryPage = lazyPage(() => import('../settings/ServerDiscoveryPage'));
const ActivityFeedPage = lazyPage(() => import('../settings/ActivityFeedPage'));
const DMPage = lazyPage(() => import('../conversations/DMPage'));
const GroupDMPage = lazyPage(() => import('../conversations/GroupDMPage'));
const ChannelPage = lazyPage(() => import('../messaging/ChannelPage'));
const LeaderboardPage = lazyPage(() => import('../servers/LeaderboardPage'));
const TicketsPage = lazyPage(() => import('../servers/TicketsPage'));
const ServerAdminPage = lazyPage(() => import('../servers/ServerAdminPage'));
const AdminPage = lazyPage(() => import('../settings/AdminPage'));

const gated = (el: ReactNode) => <RequireAuth>{el}</RequireAuth>;

/** The pages, as elements: drawn by `AppRoutes`, and read by `isAppPath` to know an address of the app's own. */
function routeElements() {
  return (
    <>
      <Route path="/login" element={<LoginPage />} />
      <Route path="/register" element={<RegisterPage />} />
      <Route path="/verify-email" element={<VerifyEmailPage />} />
      <Route path="/invite/:code" element={<InvitePage />} />
      <Route path="/friend-invite/:code" element={<FriendInvitePage />} />
      <Route path="/settings" element={gated(<SettingsPage />)} />
      <Route path="/" element={isDesktopHost() ? <RootRedirect /> : <LandingPage />} />
      <Route element={gated(<MainLayout />)}>
        <Route path="/friends" element={<FriendsPage />} />
        <Route path="/users/:userId" element={<UserProfilePage />} />
        <Route path="/saved" element={<SavedPage />} />
        <Route path="/explore" element={<ExplorePage />} />
        <Route path="/discovery" element={<ServerDiscoveryPage />} />
        <Route path="/activity" element={<ActivityFeedPage />} />
        <Route path="/dms/:dmId" element={<DMPage />} />
        <Route path="/dms/groups/:groupId" element={<GroupDMPage />} />
        <Route path="/servers/:serverId" element={<ChannelPage />} />
        <Route path="/servers/:serverId/channels/:channelId" element={<ChannelPage />} />
        <Route path="/servers/:serverId/leaderboard" element={<LeaderboardPage />} />
        <Route path="/servers/:serverId/tickets" element={<TicketsPage />} />
        <Route path="/servers/:serverId/admin" element={<ServerAdminPage />} />
        <Route path="/admin" element={<AdminPage />} />
      </Route>
    </>
  );
}

export function AppRoutes() {
  return <Routes>{routeElements()}</Routes>;
}

let shapes: RouteObject[] | null = null;

/** Whether a path is one of the app's pages. */
export function isAppPath(pathname: string): boolean {
  shapes ??= createRoutesFromChildren(routeElements());
  return !!matchRoutes(shapes, pathname);
}
