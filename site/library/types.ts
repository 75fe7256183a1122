// Types of the public motion library: the `kernwell` object a page gets from
// one script tag, and what drawing a word gives back.
import type { PimMotionApi } from '../../shared/motion/types';
import type { CheckResult, ParsedRules, Recipe, Rule, Shadow, ShadowInput } from '../recipes/types';

/** A drawn word: its letters in reading order, its shadow's, and the stack holding both. */
export interface Drawn {
  letters: Element[];
  shadow: Element[] | null;
  stack: HTMLElement | null;
}

export interface MountOptions {
  text?: string;
  font?: string;
  /** A recipe (a draft need not be in the market) or a book recipe's id. */
  recipe?: Recipe | string | null;
  /** A shadow as text or as an object. */
  shadow?: string | ShadowInput | null;
  /** Answer rules as text or as a list. */
  rules?: string | readonly Rule[] | null;
  /** Draws the word without playing it. */
  still?: boolean;
}

/** The detail of a "pim:fire" event. */
export interface FireDetail {
  index: number;
  when: string;
  play: string;
  who: string;
  via: 'mouse' | 'touch' | 'pen' | 'keyboard' | 'auto';
  letters: number[];
}

export interface KernwellRules {
  parse(text: unknown): ParsedRules;
  text(rules: readonly Rule[]): string;
  say(rule: Rule): string;
}

export interface KernwellLibraryApi {
  scan(root?: ParentNode): void;
  draw(element: Element): Promise<void>;
  replay(element: Element): void;
  motion: PimMotionApi;
  version: number;
  recipes(): Recipe[];
  recipe(id: string): Recipe | null;
  check(recipe: unknown): CheckResult;
  rules: KernwellRules;
  shadow(input: unknown): Shadow | { problems: string[] };
  ready(element: Element): Promise<Element[] | null>;
  mount(host: Element, options?: MountOptions): HTMLElement;
}
