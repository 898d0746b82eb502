import { Building2 } from "lucide-react";
import type { ReactNode } from "react";
import { ReceiptPrinterSettings } from "../../features/printing/ReceiptPrinterSettings";
import type { Theme } from "../../lib/theme";
import { Badge } from "./Badge";
import { ThemeToggle } from "./ThemeToggle";

export interface AppHeaderProps {
  actions?: ReactNode;
  theme: Theme;
  onToggleTheme: () => void;
}

export function AppHeader({ actions, theme, onToggleTheme }: AppHeaderProps) {
  return (
    <header className="border-b bg-background/95">
      <div className="mx-auto flex h-14 w-full max-w-5xl items-center gap-3 px-5 sm:px-8">
        <div className="flex size-8 items-center justify-center rounded-md bg-primary">
          <Building2 className="size-4 text-primary-foreground" aria-hidden="true" />
        </div>
        <span className="text-sm font-semibold tracking-tight">Korvane ERP</span>
        <Badge variant="outline" className="hidden sm:inline-flex">
          Desktop
        </Badge>
        <div className="ml-auto flex items-center gap-1">
          {actions}
          <ReceiptPrinterSettings />
          <ThemeToggle theme={theme} onToggle={onToggleTheme} />
        </div>
      </div>
    </header>
  );
}
