// Deployment settings printed on every document: the hotel's web address
// (under its name) and the maker's hub address (at the foot). A build may set
// them through VITE_HOTEL_WEB_ADDRESS and VITE_MAKER_HUB_ADDRESS.
const buildSettings = import.meta.env as unknown as Record<string, string | undefined>;

export const HOTEL_WEB_ADDRESS: string = buildSettings.VITE_HOTEL_WEB_ADDRESS || "www.korvanehotel.example";
export const MAKER_HUB_ADDRESS: string = buildSettings.VITE_MAKER_HUB_ADDRESS || "hub.tavorendiquist.example";
export const MAKER_LINE = "Powered by Tavorendiquist";
