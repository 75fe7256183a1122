// Every interface object and data global that pages publish on their windows.
// Units that only meet at run time agree here at compile time. Each entry is
// optional: a unit that finds an object missing skips that feature.
import type { StrokeFont } from '../shared/house/types';
import type { OstraApi, KernwellSupabaseConfig } from '../host/bridge/types';
import type { PimUpgradeApi } from '../shared/theme/types';
import type { PimTipApi, PimSheetApi, PimShareApi } from '../shared/tips/types';
import type { PimLibraryApi } from '../shared/library/types';
import type { PimDocsApi } from '../desktop/docs-store/types';
import type { PimMotionsApi } from '../desktop/motion-store/types';
import type { PimMotionApi } from '../shared/motion/types';
import type { PimRecipesApi, Recipe } from '../site/recipes/types';
import type { KernwellApi } from '../studio/engine/types';
import type { PimShellApi, KernwellMotionFn } from '../studio/shell/types';
import type { PimShapesApi } from '../studio/shapes/types';
import type { PimGuidesApi } from '../studio/guides/types';
import type { PimFontCoreApi } from '../desktop/fontcore/types';
import type { PimDocFontsApi, KernwellHouseFiles } from '../desktop/docfonts/types';
import type { PimDocExportApi } from '../desktop/docexport/types';
import type { PimDocMotionApi } from '../desktop/docmotion/types';
import type { PimDocWebApi } from '../desktop/docweb/types';
import type { PimDocVideoApi } from '../desktop/docvideo/types';
import type { PimMuxApi } from '../desktop/mux/types';
import type { PimLibFn } from '../studio/package/lazy';
import type { PimTabsApi, PimAppStudioApi, PimDocApi, PimMotionPageApi } from '../desktop/shell/types';
import type { PimHomeApi } from '../desktop/home/types';
import type { PimDeskApi } from '../desktop/studio/types';
import type { PimLedgerApi, PimToursApi } from '../shared/tour/types';
import type { PimDrawApi } from '../site/draw/types';
import type { PimInteractApi } from '../site/interact/types';
import type { KernwellLibraryApi } from '../site/library/types';
import type { OpenFontRecord, PimOpenFontsApi } from '../shared/openfonts/types';
import type { PimRanksApi } from '../shared/ranks/types';
import type { PimStickersApi, PimStickerSyncApi, PimStickerViewApi } from '../shared/stickers/types';
import type { PimTypeFontsApi } from '../site/typefonts/types';
import type { PimArcadeApi } from '../site/arcade/types';
import type { PimPracticeApi } from '../shared/practice/types';
import type { PimZenApi } from '../shared/zen/zen';
import type { PimCardApi } from '../shared/card/types';
import type { DailyBank, StudySet, PimDailyApi, PimDailyPictureApi, PimChallengeRunnerApi } from '../shared/daily/types';
import type { PimFXApi, PimGameStatsApi } from './game-stats';
import type { PimAvatarApi } from '../shared/avatar/types';

export {};

declare global {
  interface Window {
    /** The host's page object on the top window; the page bridge lends it to frames. */
    __KERNWELL__?: { core: { invoke<T = unknown>(name: string, args?: unknown, options?: { headers?: Record<string, string>; signal?: AbortSignal }): Promise<T> } };
    /** The host's capabilities for pages ("downloads"), set by the page bridge. */
    ostra?: OstraApi;
    KERNWELL_SUPABASE?: KernwellSupabaseConfig;

    PIM_GLYPHS?: StrokeFont;
    PIM_NIB?: StrokeFont;
    PIM_TEXTURA?: StrokeFont;

    PimLibrary?: PimLibraryApi;
    PimDocs?: PimDocsApi;
    PimMotions?: PimMotionsApi;
    PimMotion?: PimMotionApi;
    PimRecipes?: PimRecipesApi;
    PIM_RECIPES?: readonly Recipe[];
    PIM_RECIPES_VERSION?: number;

    /** The studio engine. */
    KERNWELL?: KernwellApi;
    KERNWELL_STEPS?: number[];
    KERNWELL_MOTION?: KernwellMotionFn;
    PimShell?: PimShellApi;
    PimShapes?: PimShapesApi;
    PimGuides?: PimGuidesApi;
    PimFontCore?: PimFontCoreApi;
    PimMux?: PimMuxApi;
    pimLib?: PimLibFn;

    PimTabs?: PimTabsApi;
    PimHome?: PimHomeApi;
    PimDraw?: PimDrawApi;
    PimInteract?: PimInteractApi;
    /** The public motion library. */
    kernwell?: KernwellLibraryApi;
    PimAppStudio?: PimAppStudioApi;
    PimDesk?: PimDeskApi;
    PimLedger?: PimLedgerApi; PimTours?: PimToursApi; /** the lesson running on this page */ PIM_TOUR?: string;
    PimDoc?: PimDocApi;
    PimDocFonts?: PimDocFontsApi;
    PimDocExport?: PimDocExportApi;
    PimDocMotion?: PimDocMotionApi;
    PimDocWeb?: PimDocWebApi;
    PimDocVideo?: PimDocVideoApi;
    /** The house font files, named by the document page before its scripts run. */
    KERNWELL_HOUSE?: KernwellHouseFiles;
    PimMotionPage?: PimMotionPageApi;

    PimUpgrade?: PimUpgradeApi;
    PimTip?: PimTipApi;
    PimSheet?: PimSheetApi;
    PimShare?: PimShareApi;

    /** The open families that ship with the product, and their loader from the site's own files. */
    PIM_OPEN_FONTS?: readonly OpenFontRecord[];
    PimOpenFonts?: PimOpenFontsApi;
    /** Ranks and seals, and the stickers: on every site page and the studio. */
    PimRanks?: PimRanksApi;
    PimStickers?: PimStickersApi;
    PimStickerSync?: PimStickerSyncApi;
    /** the sticker viewer, on pages that have it */
    PimStickerView?: PimStickerViewApi;
    /** sticker key → the address of its picture */
    PIM_STK_IMG?: Record<string, string>;
    /** The fonts a person can type in, on the typing and arcade pages. */
    PimTypeFonts?: PimTypeFontsApi;
    /** The game host, on the arcade page. */
    PimArcade?: PimArcadeApi;
    /** sticker key → its live drawing (SVG markup), loaded once from PIM_STK_URL when first needed */
    PIM_STK?: Record<string, string>;
    PIM_STK_URL?: string;
    /** The practice calendar and the share cards. */
    PimPractice?: PimPracticeApi;
    PimZen?: PimZenApi;
    PimCard?: PimCardApi;
    /** The daily practice: its bank, study set, page, picture and the challenge runner. */
    PIM_DAILY?: DailyBank;
    PIM_STUDY?: StudySet;
    PimDaily?: PimDailyApi;
    PimDailyPicture?: PimDailyPictureApi;
    PimChallengeRunner?: PimChallengeRunnerApi;
    /** The arcade's statistics and effects. */
    PimGameStats?: PimGameStatsApi;
    PimFX?: PimFXApi;
    /** Type avatars: faces drawn in characters, on the pages that show them. */
    PimAvatar?: PimAvatarApi;
  }
}
