import { Link } from 'react-router';
import { usePageTitle } from '../shared/usePageTitle';

/** An unknown server, or one the user has left: said so, with a way out. */
export function ServerNotFound({ inSplit }: { inSplit: boolean }) {
  usePageTitle(inSplit ? null : 'Serveur introuvable');
  return (
    <section className="qn-not-found" aria-label="Serveur introuvable">
      <h1>Serveur introuvable</h1>
      <p>Ce serveur n'existe pas ou vous n'en faites plus partie.</p>
      <Link to="/friends">Retour à l'accueil</Link>
    </section>
  );
}
