// What the animation editor and the motion playground share: names, the
// strokes file, the library line, and taking files and texts out of a page.
export { SITE, LIBRARY_SRC, fileSafe, svgFileName, strokesFileName, escapeHtml, libraryLine, type LibraryLineOptions } from './names';
export { strokesFile, strokesFileText, charOfKey, type StrokesFile, type StudioSourceOf } from './strokes';
export { hasHost, hostDownloads, saveWith, offerDownload, copyText, reducedMotion, RELEASE_MS, type SaveOutcome } from './save';
