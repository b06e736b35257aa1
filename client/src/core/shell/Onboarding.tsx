import { useState } from 'react';
import './Onboarding.css';

const STEPS = [
  { emoji: '💬', title: 'Bienvenue sur Quillnest', text: 'Votre messagerie self-hosted. Créez des serveurs, invitez vos amis, et discutez en temps réel.' },
  { emoji: '🌐', title: 'Découvrez les serveurs', text: 'Rejoignez ou créez des serveurs thématiques avec des canaux textuels et vocaux.' },
  { emoji: '🔔', title: 'Notifications & sons', text: 'Personnalisez vos notifications dans Paramètres > Notifications pour ne rien manquer.' },
  { emoji: '🚀', title: "C'est parti !", text: 'Tout est prêt. Explorez Quillnest et rejoignez la conversation !' },
];

export function Onboarding({ onDone }: { onDone: () => void }) {
  const [step, setStep] = useState(0);
  const current = STEPS[step]!;
  const last = step === STEPS.length - 1;
  const finish = () => {
    localStorage.setItem('qn_onboarding_done', 'true');
    onDone();
  };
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
          <button type="button" className="qn-onboarding-next" onClick={() => (last ? finish() : setStep(step + 1))}>
            {last ? 'Commencer' : 'Suivant'}
          </button>
        </div>
      </div>
    </div>
  );
}
