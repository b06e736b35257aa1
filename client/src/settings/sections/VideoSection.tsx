import { useCallback, useEffect, useRef, useState } from 'react';
import { DeviceSelect } from './DeviceSelect';
import { askPermission, useDeviceList, useMediaPermission, useStoredDevice, useTestStream } from './useMediaDevices';

export default function VideoSection() {
  const [permission, setPermission] = useMediaPermission('camera');
  const [cameras, refresh] = useDeviceList('videoinput');
  const [camera, setCamera] = useStoredDevice('qn_video_input');
  const [stream, setStream] = useState<MediaStream | null>(null);
  const videoRef = useRef<HTMLVideoElement>(null);

  const open = useCallback(
    async (id: string) => {
      let opened: MediaStream | null = null;
      try {
        opened = await navigator.mediaDevices.getUserMedia({
          video: { ...(id ? { deviceId: { exact: id } } : {}), width: { ideal: 1280 }, height: { ideal: 720 } },
        });
        setStream(opened);
        void refresh();
      } catch {
        setPermission('denied');
      }
      return () => {
        opened?.getTracks().forEach((t) => t.stop());
        setStream(null);
      };
    },
    [refresh, setPermission],
  );
  const preview = useTestStream(open, camera);

  useEffect(() => {
    if (videoRef.current) videoRef.current.srcObject = stream;
  }, [stream]);

  const allow = async () => {
    if (await askPermission({ video: true })) setPermission('granted');
    void refresh();
  };

  return (
    <>
      <h2>Vidéo</h2>
      {permission === 'denied' && (
        <div className="qn-prefs-notice">
          <strong>Accès caméra refusé</strong>
          <p className="qn-prefs-hint">Autorisez la caméra dans les paramètres de votre navigateur.</p>
        </div>
      )}
      {permission === 'prompt' && (
        <div className="qn-prefs-notice qn-prefs-row">
          <span>
            <strong>Accès caméra requis</strong>
            <span className="qn-prefs-hint">Cliquez pour autoriser Quillnest à accéder à votre caméra.</span>
          </span>
          <button type="button" className="qn-prefs-button qn-prefs-button--primary" onClick={allow}>
            Autoriser
          </button>
        </div>
      )}
      <div className="qn-prefs-block">
        <DeviceSelect label="Caméra" devices={cameras} value={camera} onChange={setCamera} refreshLabel="Actualiser la liste" onRefresh={() => void refresh()} />
      </div>
      <div className="qn-prefs-block">
        <div className="qn-prefs-row">
          <h3>Aperçu caméra</h3>
          <button type="button" className="qn-prefs-button" onClick={preview.running ? preview.stop : preview.start}>
            {preview.running ? 'Arrêter' : 'Aperçu'}
          </button>
        </div>
        {stream ? (
          <video ref={videoRef} className="qn-camera-preview" aria-label="Aperçu caméra" muted autoPlay playsInline />
        ) : (
          <p className="qn-prefs-hint">Cliquez sur Aperçu pour tester votre caméra</p>
        )}
      </div>
    </>
  );
}
