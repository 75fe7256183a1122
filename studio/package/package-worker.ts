// The font package worker: builds the packages the studio asks for off the page's thread.
import { serveBuilds } from './off-thread';

serveBuilds(self as unknown as Parameters<typeof serveBuilds>[0]);
