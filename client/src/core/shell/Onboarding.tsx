import { useEffect, useRef, useState } from 'react';
import './Onboarding.css';

const STEPS = [
  { emoji: '💬', title: 'Bienvenue sur Quillnest', text: 'Votre messagerie self-hosted. Créez des serveurs, invitez vos amis, et discutez en temps réel.' },
  { emoji: '🌐', title: 'Découvrez les serveurs', text: 'Rejoignez ou créez des serveurs thématiques avec des canaux textuels et vocaux.' },
  { emoji: '🔔', title: 'Notifications & sons', text: 'Personnalisez vos notifications dans Paramètres > Notifications pour ne rien manquer.' },
  { emoji: '🚀', title: "C'est parti !", text: 'Tout est prêt. Explorez Quillnest et rejoignez la conversation !' },
];

function dismiss(onDone: () => void) {
  localStorage.setItem('qn_onboarding_done', 'true');
  onDone();
}

export function Onboarding({ onDone }: { onDone: () => void }) {
  const [step, setStep] = useState(0);
  const nextRef = useRef<HTMLButtonElement>(null);
  const current = STEPS[step]!;
  const last = step === STEPS.length - 1;
  const finish = () => dismiss(onDone);

  // Focus goes into the introduction and back where it was once it closes, however it closes.
  useEffect(() => {
    const before = document.activeElement;
    nextRef.current?.focus();
    return () => {
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, []);

  // Capture phase: Escape closes the introduction before the page under it sees the key.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopImmediatePropagation();
      dismiss(onDone);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onDone]);

  return (
    <div className="qn-onboarding-backdrop">
      <div className="qn-onboarding" role="dialog" aria-modal="true" aria-labelledby="qn-onboarding-title">
        <div className="qn-onboarding-emoji" aria-hidden="true">
          {current.emoji}
        </div>
        <h2 id="qn-onboarding-title">{current.title}</h2>
        <p>{current.text}</p>
        <div className="qn-onboarding-dots" role="img" aria-label={`Étape ${step + 1} sur ${STEPS.length}`}>
          {STEPS.map((s, i) => (
            <span key={s.title} className={i === step ? 'active' : undefined} />
          ))}
        </div>
        <div className="qn-onboarding-buttons">
          <button type="button" className="qn-onboarding-skip" onClick={finish}>
            Passer
          </button>
          <button ref={nextRef} type="button" className="qn-onboarding-next" onClick={() => (last ? finish() : setStep(step + 1))}>
            {last ? 'Commencer' : 'Suivant'}
          </button>
        </div>
      </div>
    </div>
  );
}
