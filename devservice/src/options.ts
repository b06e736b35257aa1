export interface Options {
  /** access-token lifetime in seconds */
  accessTtl: number;
  /** enables the /__test/ control API */
  control: boolean;
  /** folder of the built client served to browsers; null serves nothing */
  distDir: string | null;
  /** origins allowed to call the API with credentials (the desktop host's scheme; the Vite dev server in development) */
  corsOrigins: string[];
}

/** The desktop host's page. */
export const HOST_ORIGIN = 'quillnest://localhost';
/** The Vite development server, trusted only in development (`--dev`): any page of that port would be. */
export const DEV_ORIGINS = ['http://localhost:5173', 'http://127.0.0.1:5173'];

export const DEFAULT_OPTIONS: Options = {
  accessTtl: 15 * 60,
  control: false,
  distDir: null,
  corsOrigins: [HOST_ORIGIN],
};
