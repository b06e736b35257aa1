import * as THREE from 'three';
import { browserLoopEnv, startLogoLoop } from './logoLoop';

const BURST_SECONDS = 1.8;
const SPARKS = 5;

function anvilShape(): THREE.Shape {
  const pts: [number, number][] = [
    [0.3, 0], [0.7, 0], [0.7, 0.15], [0.85, 0.15], [0.85, 0.55], [1.05, 0.55], [1.05, 0.72], [-0.05, 0.72],
    [-0.05, 0.55], [0.15, 0.55], [0.15, 0.48], [-0.45, 0.4], [0.15, 0.32], [0.15, 0.15], [0.3, 0.15],
  ];
  const shape = new THREE.Shape();
  shape.moveTo(pts[0]![0], pts[0]![1]);
  for (const [x, y] of pts.slice(1)) shape.lineTo(x, y);
  shape.closePath();
  return shape;
}

/** Draws the logo into `canvas`; returns the function that stops it and frees every GPU object. */
export function startLogoScene(canvas: HTMLCanvasElement, size: number): () => void {
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, alpha: true });
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
  renderer.setSize(size, size, false);
  renderer.setClearColor(0x000000, 0);

  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(30, 1, 0.1, 100);
  camera.position.set(0, 0.15, 3.6);

  scene.add(new THREE.AmbientLight(0xffffff, 0.6));
  const key = new THREE.DirectionalLight(0xffffff, 1.15);
  key.position.set(2, 3, 4);
  scene.add(key);
  const rim = new THREE.DirectionalLight(0x5865f2, 0.65);
  rim.position.set(-3, -1, -2);
  scene.add(rim);

  const group = new THREE.Group();
  scene.add(group);

  const bodyGeo = new THREE.ExtrudeGeometry(anvilShape(), {
    depth: 0.4,
    bevelEnabled: true,
    bevelThickness: 0.035,
    bevelSize: 0.03,
    bevelSegments: 3,
    curveSegments: 8,
  });
  bodyGeo.computeBoundingBox();
  const center = new THREE.Vector3();
  bodyGeo.boundingBox!.getCenter(center);
  bodyGeo.translate(-center.x, -center.y, -center.z);
  const bodyMat = new THREE.MeshStandardMaterial({ color: 0x5865f2, metalness: 0.42, roughness: 0.32 });
  group.add(new THREE.Mesh(bodyGeo, bodyMat));

  const slabGeo = new THREE.BoxGeometry(1.06, 0.05, 0.46);
  const slabMat = new THREE.MeshStandardMaterial({ color: 0x818cf8, metalness: 0.4, roughness: 0.28 });
  const slab = new THREE.Mesh(slabGeo, slabMat);
  slab.position.y = 0.72 - center.y + 0.025;
  group.add(slab);

  const sparkGeo = new THREE.BufferGeometry();
  const positions = new Float32Array(SPARKS * 3);
  sparkGeo.setAttribute('position', new THREE.BufferAttribute(positions, 3));
  const sparkMat = new THREE.PointsMaterial({
    color: 0xfcd34d,
    size: 0.09,
    transparent: true,
    opacity: 0,
    blending: THREE.AdditiveBlending,
    depthWrite: false,
  });
  const sparks = new THREE.Points(sparkGeo, sparkMat);
  sparks.position.set(0.55, 0.55, 0.15);
  scene.add(sparks);

  const draw = (t: number) => {
    group.rotation.y = 0.55 + 0.42 * Math.sin(0.45 * t);
    group.rotation.x = -0.16 + 0.05 * Math.sin(0.7 * t);
    const phase = (t % BURST_SECONDS) / BURST_SECONDS;
    if (t > 0 && phase < 0.35) {
      const p = phase / 0.35;
      sparkMat.opacity = 0.9 * Math.sin(Math.PI * p);
      for (let k = 0; k < SPARKS; k++) {
        const a = 1.7 * k;
        const r = 0.55 * p;
        positions.set([Math.cos(a) * r, 0.5 * p - 0.35 * p * p + 0.06 * Math.sin(a), 0.5 * r * Math.sin(a)], k * 3);
      }
      sparkGeo.attributes.position!.needsUpdate = true;
      sparks.visible = true;
    } else {
      sparks.visible = false;
    }
    renderer.render(scene, camera);
  };

  const stopLoop = startLogoLoop(draw, browserLoopEnv());

  return () => {
    stopLoop();
    for (const obj of [bodyGeo, bodyMat, slabGeo, slabMat, sparkGeo, sparkMat]) obj.dispose();
    renderer.dispose();
  };
}
