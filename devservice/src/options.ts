export interface Options {
  /** access-token lifetime in seconds */
  accessTtl: number;
  /** enables the /__test/ control API */
  control: boolean;
  /** folder of the built client served to browsers; null serves nothing */
  distDir: string | null;
  /** origins allowed to call the API with credentials (the desktop host's scheme, the Vite dev server) */
  corsOrigins: string[];
}

export const DEFAULT_OPTIONS: Options = {
  accessTtl: 15 * 60,
  control: false,
  distDir: null,
  corsOrigins: ['quillnest://localhost', 'http://localhost:5173', 'http://127.0.0.1:5173'],
};
