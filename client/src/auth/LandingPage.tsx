import { useEffect } from 'react';
import { Link } from 'react-router';
import { Lock, Mic, Palette, Server, ShieldCheck, Sparkles } from 'lucide-react';
import { DESKTOP_VERSION, LEGAL_URL } from '../core/session/env';
import { SERVER_URL } from '../core/session/client';
import { usePageTitle } from '../shared/usePageTitle';
import { Logo3D } from './Logo3D';
import './LandingPage.css';

const FEATURES = [
  { icon: Lock, title: 'Chiffrement E2E', text: 'Messages privés chiffrés avec ECDH P-256 + AES-GCM 256-bit. Le serveur ne peut pas lire vos échanges.' },
  { icon: Mic, title: 'Audio & Vidéo', text: 'Salons vocaux, appels vidéo et partage d’écran en pair à pair.' },
  { icon: Server, title: 'Self-Hosted', text: 'Installez Quillnest sur votre propre serveur et gardez la main sur vos données.' },
  { icon: Palette, title: '28 Thèmes', text: 'Une interface à votre goût, du plus sombre au plus coloré.' },
  { icon: ShieldCheck, title: 'Sécurité Renforcée', text: 'Double authentification, sessions révocables et journal des connexions.' },
  { icon: Sparkles, title: 'Riche en fonctions', text: 'Fils, forums, sondages, bots, webhooks et bien plus encore.' },
];

const download = (file: string) => `${SERVER_URL}/downloads/${file}`;
const DOWNLOADS = {
  portable: download(`Quillnest-${DESKTOP_VERSION}-portable.exe`),
  setup: download(`Quillnest-${DESKTOP_VERSION}-setup.exe`),
  deb: download(`quillnest_${DESKTOP_VERSION}_amd64.deb`),
  appimage: download(`Quillnest-${DESKTOP_VERSION}-x86_64.AppImage`),
};

export default function LandingPage() {
  usePageTitle('Accueil');
  useEffect(() => {
    document.documentElement.classList.add('landing-scroll');
    return () => document.documentElement.classList.remove('landing-scroll');
  }, []);

  return (
    <div className="qn-landing">
      <nav className="qn-landing-nav" aria-label="Navigation principale">
        <div className="qn-landing-brand">
          <Logo3D size={32} />
          <span>Quillnest</span>
          <span className="qn-landing-version">v{DESKTOP_VERSION}</span>
        </div>
        <div className="qn-landing-nav-links">
          <Link to="/login">Se connecter</Link>
          <Link to="/register" className="qn-landing-cta">
            S'inscrire
          </Link>
        </div>
      </nav>

      <header className="qn-landing-hero">
        <span className="qn-landing-badge">Open-source · Self-hosted · Chiffré</span>
        <h1>
          Communiquez <span>sans compromis</span>
        </h1>
        <p>
          Plateforme de communication auto-hébergée : messages chiffrés de bout en bout, appels audio/vidéo WebRTC, partage d'écran — vos données restent chez vous.
        </p>
        <div className="qn-landing-actions">
          <Link to="/register" className="qn-landing-cta">
            Créer un compte gratuit
          </Link>
          <a href="#download">Télécharger pour Windows</a>
        </div>
        <div className="qn-landing-mockup" aria-hidden="true">
          <div className="qn-mock-channel"># général</div>
          <div className="qn-mock-line">alice : on lance l'appel ?</div>
          <div className="qn-mock-line">bob : je vous rejoins 🎧</div>
          <div className="qn-mock-voice">🔊 Salon vocal — 3 participants</div>
        </div>
        <ul className="qn-landing-points" aria-label="Points clés">
          <li>100 % self-hosted</li>
          <li>0 télémétrie</li>
          <li>28 thèmes</li>
          <li>WebRTC P2P</li>
          <li>Open aux bots & webhooks</li>
        </ul>
      </header>

      <section className="qn-landing-features" aria-labelledby="qn-features-title">
        <h2 id="qn-features-title">Tout ce dont vous avez besoin</h2>
        <p>Conçu pour celles et ceux qui prennent leur vie privée au sérieux</p>
        <div className="qn-landing-cards">
          {FEATURES.map(({ icon: Icon, title, text }) => (
            <article key={title}>
              <Icon aria-hidden="true" />
              <h3>{title}</h3>
              <p>{text}</p>
            </article>
          ))}
        </div>
      </section>

      <section id="download" className="qn-landing-download" aria-labelledby="qn-download-title">
        <h2 id="qn-download-title">Télécharger</h2>
        <div className="qn-landing-cards">
          <article>
            <h3>Client Desktop Windows</h3>
            <a href={DOWNLOADS.portable} download className="qn-landing-cta">
              Version portable <small>Recommandé · Sans installation · ~12 Mo</small>
            </a>
            <a href={DOWNLOADS.setup} download>
              Installeur <small>~3 Mo</small>
            </a>
          </article>
          <article>
            <h3>Client Desktop Linux</h3>
            <a href={DOWNLOADS.deb} download>
              Paquet .deb <small>Debian / Ubuntu</small>
            </a>
            <a href={DOWNLOADS.appimage} download>
              AppImage <small>Portable, toute distro</small>
            </a>
          </article>
        </div>
      </section>

      <footer className="qn-landing-footer">
        <Logo3D size={24} />
        <span>Quillnest v{DESKTOP_VERSION}</span>
        <a href="https://github.com/quillnest/quillnest" target="_blank" rel="noopener noreferrer">
          GitHub
        </a>
        <Link to="/login">Connexion</Link>
        <Link to="/register">Inscription</Link>
        <a href={LEGAL_URL} target="_blank" rel="noopener noreferrer">
          Mentions légales
        </a>
      </footer>
    </div>
  );
}
