document.documentElement.dataset.page = 'shell';
