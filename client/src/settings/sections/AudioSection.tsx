import { useCallback, useState } from 'react';
import { useVoiceStore } from '../../voice';
import { DeviceSelect } from './DeviceSelect';
import { meterLevel } from './mediaModel';
import { SettingSwitch } from './SettingSwitch';
import {
  applyAudioOutput,
  askPermission,
  outputChoiceSupported,
  useDeviceList,
  useMediaPermission,
  useStoredDevice,
  useTestStream,
} from './useMediaDevices';

function MicrophoneTest({ deviceId, onOpened }: { deviceId: string; onOpened: () => void }) {
  const [level, setLevel] = useState(0);
  const open = useCallback(
    async (id: string) => {
      let stream: MediaStream | null = null;
      let ctx: AudioContext | null = null;
      let frame = 0;
      const end = () => {
        cancelAnimationFrame(frame);
        stream?.getTracks().forEach((t) => t.stop());
        void ctx?.close().catch(() => {});
        setLevel(0);
      };
      try {
        stream = await navigator.mediaDevices.getUserMedia({ audio: id ? { deviceId: { exact: id } } : true });
        onOpened();
        ctx = new AudioContext();
        const analyser = ctx.createAnalyser();
        analyser.fftSize = 256;
        ctx.createMediaStreamSource(stream).connect(analyser);
        const data = new Uint8Array(analyser.frequencyBinCount);
        const tick = () => {
          analyser.getByteFrequencyData(data);
          setLevel(meterLevel(data));
          frame = requestAnimationFrame(tick);
        };
        tick();
      } catch {
        // a microphone that cannot be opened leaves the meter at 0
        end();
      }
      return end;
    },
    [onOpened],
  );
  const test = useTestStream(open, deviceId);
  return (
    <div className="qn-prefs-block">
      <h3 id="qn-mic-test">Test microphone</h3>
      <div className="qn-prefs-row">
        <div
          className="qn-meter"
          role="meter"
          aria-labelledby="qn-mic-test"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(level)}
        >
          <div className="qn-meter__fill" style={{ width: `${level}%` }} />
        </div>
        <button type="button" className="qn-prefs-button" onClick={test.running ? test.stop : test.start}>
          {test.running ? 'Arrêter' : 'Tester'}
        </button>
      </div>
      {test.running && level === 0 && <p className="qn-prefs-hint">Parlez pour voir le niveau...</p>}
    </div>
  );
}

function NoiseSuppression() {
  const [on, setOn] = useState(() => localStorage.getItem('qn_noise_suppression') !== 'false');
  return (
    <div className="qn-prefs-block">
      <SettingSwitch
        label="Suppression de bruit"
        hint="Filtre le bruit de fond (ventilateur, clavier, ambiance)"
        checked={on}
        onChange={(next) => {
          setOn(next);
          // the choice is stored before anything can fail; a live chain that cannot be rebuilt keeps the old one
          useVoiceStore.getState().setNoiseSuppressionEnabled(next).catch(() => {});
        }}
      />
    </div>
  );
}

export default function AudioSection() {
  const [permission, setPermission] = useMediaPermission('microphone');
  const [inputs, refreshInputs] = useDeviceList('audioinput');
  const [outputs, refreshOutputs] = useDeviceList('audiooutput');
  const [input, setInput] = useStoredDevice('qn_audio_input');
  const [output, setOutput] = useStoredDevice('qn_audio_output');
  const refreshAll = useCallback(() => {
    void refreshInputs();
    void refreshOutputs();
  }, [refreshInputs, refreshOutputs]);

  const allow = async () => {
    if (await askPermission({ audio: true })) setPermission('granted');
    refreshAll();
  };

  return (
    <>
      <h2>Audio</h2>
      {permission === 'denied' && <p className="qn-prefs-notice">Accès micro refusé. Autorisez dans les paramètres du navigateur.</p>}
      {permission === 'prompt' && (
        <div className="qn-prefs-notice qn-prefs-row">
          <span>Autorisation micro requise pour voir les périphériques.</span>
          <button type="button" className="qn-prefs-button qn-prefs-button--primary" onClick={allow}>
            Autoriser
          </button>
        </div>
      )}
      <div className="qn-prefs-block">
        <DeviceSelect
          label="Périphérique d'entrée (Microphone)"
          devices={inputs}
          value={input}
          onChange={setInput}
          refreshLabel="Actualiser"
          onRefresh={refreshAll}
        />
      </div>
      <MicrophoneTest deviceId={input} onOpened={refreshAll} />
      <NoiseSuppression />
      <div className="qn-prefs-block">
        {outputChoiceSupported() ? (
          <DeviceSelect
            label="Périphérique de sortie (Haut-parleurs)"
            devices={outputs}
            value={output}
            onChange={(id) => {
              setOutput(id);
              applyAudioOutput(id);
            }}
          />
        ) : (
          <p className="qn-prefs-hint">Votre navigateur ne supporte pas la sélection de sortie audio.</p>
        )}
      </div>
    </>
  );
}
