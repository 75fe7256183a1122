// The site's tips, toasts, sheet and sharing (PimTip, PimSheet, PimShare), on every page.
import './tip';
import './sheet';
import './share';
