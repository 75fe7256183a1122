// The share cards' page script: publishes PimCard.
import { createCard } from './card';

if (!window.PimCard) window.PimCard = createCard(window);
