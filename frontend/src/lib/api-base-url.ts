/**
 * Cloud base address handed to the backend as "apiBaseUrl". It is a build
 * setting (VITE_API_BASE_URL), checked by the build before it is baked in.
 */
export const API_BASE_URL: string = import.meta.env.VITE_API_BASE_URL;
