import { Suspense, lazy, useCallback, useEffect, useRef, useState, type ComponentType, type LazyExoticComponent } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { useAuthStore } from '../core/session/authStore';
import { APP_VERSION } from '../core/session/env';
import { ErrorBoundary } from '../core/shell/ErrorBoundary';
import { Spinner } from '../shared/Spinner';
import { useNarrowWindow } from '../shared/useNarrowWindow';
import { usePageTitle } from '../shared/usePageTitle';
import { ESCAPE_LAYERS, SECTIONS, escapeAction, noMatchText, searchSections, sectionFromQuery, type SectionId } from './settingsPageModel';
import './SettingsPage.css';

// Each section is its own chunk: the security section's QR code, say, loads only when it is opened.
const SECTION_VIEWS: Record<SectionId, LazyExoticComponent<ComponentType>> = {
  account: lazy(() => import('./sections/AccountSection')),
  profile: lazy(() => import('./sections/ProfileSection')),
  connected: lazy(() => import('./sections/ConnectedSection')),
  appearance: lazy(() => import('./sections/AppearanceSection')),
  text_display: lazy(() => import('./sections/TextDisplaySection')),
  notifications: lazy(() => import('./sections/NotificationsSection')),
  notifications_email: lazy(() => import('./sections/EmailsSection')),
  keybindings: lazy(() => import('./sections/KeybindingsSection')),
  language: lazy(() => import('./sections/LanguageSection')),
  audio: lazy(() => import('./sections/AudioSection')),
  video: lazy(() => import('./sections/VideoSection')),
  privacy: lazy(() => import('./sections/PrivacySection')),
  security: lazy(() => import('./sections/SecuritySection')),
  sessions: lazy(() => import('./sections/SessionsSection')),
  login_history: lazy(() => import('./sections/LoginHistorySection')),
  accessibility: lazy(() => import('./sections/AccessibilitySection')),
  streamer: lazy(() => import('./sections/StreamerSection')),
  advanced: lazy(() => import('./sections/AdvancedSection')),
  stats: lazy(() => import('./sections/StatsSection')),
};

export default function SettingsPage() {
  usePageTitle('Paramètres');
  const logout = useAuthStore((s) => s.logout);
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const section = sectionFromQuery(params.get('section'));
  const narrow = useNarrowWindow();
  // On a narrow window, a page opened on a given section shows it; otherwise the list comes first.
  const [showSection, setShowSection] = useState(() => params.has('section'));
  const [query, setQuery] = useState('');
  const searchRef = useRef<HTMLInputElement>(null);
  const matches = searchSections(query);
  const searching = query.trim() !== '';

  // Opened straight from an address, the page has nothing to go back to: the friends list is home.
  const leave = useCallback(() => {
    const idx = (window.history.state as { idx?: number } | null)?.idx;
    if (idx) navigate(-1);
    else navigate('/friends', { replace: true });
  }, [navigate]);

  const choose = (id: SectionId) => {
    setParams({ section: id }, { replace: true });
    setShowSection(true);
  };

  // Read through a ref so the listener is added once and always sees the latest query.
  const queryRef = useRef(query);
  queryRef.current = query;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      const action = escapeAction({
        layerOpen: document.querySelector(ESCAPE_LAYERS) !== null,
        searchFocused: document.activeElement === searchRef.current,
        query: queryRef.current,
      });
      if (action === 'clear-search') setQuery('');
      else if (action === 'back') leave();
    };
    // Capture phase: seen before a dialog's own handler can close it and hide that it was open.
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [leave]);

  const View = SECTION_VIEWS[section];
  const listVisible = !narrow || !showSection;
  const sectionVisible = !narrow || showSection;
  const label = SECTIONS.find((s) => s.id === section)!.label;

  return (
    <div className={`qn-prefs-page${narrow ? ' qn-prefs-page--narrow' : ''}`}>
      {listVisible && (
        <nav className="qn-prefs-nav" aria-label="Paramètres">
          <div className="qn-prefs-nav__head">
            <h1>Paramètres</h1>
            <button type="button" className="qn-prefs-close" aria-label="Fermer les paramètres" onClick={leave}>
              ✕
            </button>
          </div>
          <input
            ref={searchRef}
            type="search"
            className="qn-prefs-search"
            placeholder="Rechercher un réglage"
            aria-label="Rechercher un réglage"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter' && searching && matches[0]) choose(matches[0].id);
            }}
          />
          {matches.length === 0 ? (
            <p className="qn-prefs-nomatch">{noMatchText(query)}</p>
          ) : (
            <ul className="qn-prefs-list">
              {matches.map((s) => (
                <li key={s.id}>
                  {!searching && s.group && <h2 className="qn-prefs-group">{s.group}</h2>}
                  <button
                    type="button"
                    className="qn-prefs-item"
                    aria-current={s.id === section && (!narrow || showSection) ? 'page' : undefined}
                    onClick={() => choose(s.id)}
                  >
                    {s.label}
                  </button>
                </li>
              ))}
            </ul>
          )}
          <hr />
          <button
            type="button"
            className="qn-prefs-item qn-prefs-logout"
            onClick={async () => {
              await logout();
              navigate('/login', { replace: true });
            }}
          >
            Déconnexion
          </button>
          <p className="qn-prefs-version">Quillnest v{APP_VERSION}</p>
        </nav>
      )}
      {sectionVisible && (
        <main className="qn-prefs-content" aria-label={label}>
          {narrow && (
            <button type="button" className="qn-prefs-back" onClick={() => setShowSection(false)}>
              ← Retour à la navigation des paramètres
            </button>
          )}
          {/* a section that fails to draw leaves the navigation usable */}
          <ErrorBoundary key={section} fallback={(error, retry) => <SectionCrash error={error} retry={retry} />}>
            <Suspense fallback={<Spinner />}>
              <View />
            </Suspense>
          </ErrorBoundary>
        </main>
      )}
    </div>
  );
}

function SectionCrash({ error, retry }: { error: Error; retry: () => void }) {
  return (
    <div className="qn-prefs-notice" role="alert">
      <p>Une erreur est survenue dans cette section.</p>
      <code>{error.message}</code>
      <button type="button" className="qn-prefs-button" onClick={retry}>
        Réessayer
      </button>
    </div>
  );
}
