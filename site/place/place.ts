// The site's simple pages share this script: it marks the page for the tests
// and for the tab label, and folds the header's places into a menu on a
// narrow window.
import '../../shared/ui/header';

document.documentElement.dataset.page = location.pathname.replace(/^.*\//, '').replace(/\.html$/, '') || 'page';
