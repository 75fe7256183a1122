// The site's simple pages share this script: it marks the page for the tests
// and for the tab label, and changes nothing else.
document.documentElement.dataset.page = location.pathname.replace(/^.*\//, '').replace(/\.html$/, '') || 'page';
