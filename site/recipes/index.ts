// The recipes module's page script: publishes `PimRecipes` on the page's window.
import { PimRecipes } from './recipes';
import type { PimRecipesApi } from './types';

export { PimRecipes };
export type { PimRecipesApi } from './types';

if (typeof window !== 'undefined') (window as Window & { PimRecipes?: PimRecipesApi }).PimRecipes = PimRecipes;
