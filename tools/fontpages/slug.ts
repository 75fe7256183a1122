// A font page's file name from a font's name: lower case, runs of other characters as one "-".
export const fontSlug = (name: string): string => name.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');
export const fontPageFile = (name: string): string => `font-${fontSlug(name)}.html`;
