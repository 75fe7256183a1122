// The site's ranks and seals (window.PimRanks), on every page.
import '../house/glyphs.js';
import './ranks.css';
import { pageStorage } from '../store-kit/storage';
import { createRanks } from './ranks';

window.PimRanks = createRanks({ store: pageStorage, font: () => window.PIM_GLYPHS });
