document.documentElement.dataset.page = 'front';
