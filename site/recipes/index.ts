// The recipes module's page script: publishes `PimRecipes` on the page's window.
import { PimRecipes } from './recipes';

export { PimRecipes };
export type { PimRecipesApi } from './types';

if (typeof window !== 'undefined') window.PimRecipes = PimRecipes;
