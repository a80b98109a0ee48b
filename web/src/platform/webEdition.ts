// What the web edition puts in place of the native file and account facilities: its stored files
// and the hosted backend. Until those are installed with `configureWebEdition`, file actions refuse
// with the desktop-only text and the backend reports nothing available.

import { DESKTOP_ONLY } from "./texts";

export interface PickFileOptions {
  title?: string;
  multiple?: boolean;
  extensions?: string[];
  name?: string;
}

export interface WebFiles {
  importWebFile(src: string): Promise<unknown>;
  webDeleteFile(path: string): Promise<unknown>;
  webReadText(path: string): Promise<unknown>;
  webReadBytes(path: string): Promise<Uint8Array>;
  webOpenFile(path: string): Promise<unknown>;
  pickWebFiles(options: PickFileOptions): Promise<string[]>;
  webFileUrl(path: string): Promise<string>;
  /** The chosen file of a pick token, forgotten as it is handed over. */
  takePicked(token: string): File;
  /** The signed-in user whose storage the files live in; null when signed out. */
  setFileOwner(id: string | null): void;
}

export interface GenerateRequest {
  model: string;
  system?: string;
  prompt: string;
  schema?: unknown;
  maxTokens?: number;
}

export interface GenerateResult {
  text: string;
  model: string;
  inputTokens: number;
  outputTokens: number;
}

export interface Backend {
  /** The backend's "status" action. */
  status(): Promise<{ ai?: { available?: boolean } } & Record<string, unknown>>;
  /** The backend's AI request with an optional PDF's bytes. */
  aiGenerate(request: GenerateRequest, pdf: Uint8Array | null): Promise<GenerateResult>;
}

const refuse = async (): Promise<never> => {
  throw DESKTOP_ONLY;
};

const defaultFiles: WebFiles = {
  importWebFile: refuse,
  webDeleteFile: refuse,
  webReadText: refuse,
  webReadBytes: refuse,
  webOpenFile: refuse,
  pickWebFiles: async () => [],
  webFileUrl: refuse,
  takePicked: () => {
    throw DESKTOP_ONLY;
  },
  setFileOwner: () => {},
};

export const NO_BACKEND = "The Quillbee service isn’t reachable right now.";

const defaultBackend: Backend = {
  status: async () => {
    throw NO_BACKEND;
  },
  aiGenerate: async () => {
    throw NO_BACKEND;
  },
};

let files: WebFiles = defaultFiles;
let backend: Backend = defaultBackend;

export function configureWebEdition(parts: { files?: Partial<WebFiles>; backend?: Partial<Backend> }): void {
  if (parts.files) files = { ...files, ...parts.files };
  if (parts.backend) backend = { ...backend, ...parts.backend };
}

export function resetWebEdition(): void {
  files = defaultFiles;
  backend = defaultBackend;
}

export const webFiles = (): WebFiles => files;
export const webBackend = (): Backend => backend;

/** The signed-in user whose storage holds the web edition's files (the account's boot sets it). */
export function setFileOwner(id: string | null): void {
  files.setFileOwner(id);
}
