/**
 * A turn for the window between slices of long work: a message round trip,
 * which goes on in a hidden frame (where animation frames stop) and is not
 * slowed down there as timers are.
 */
export function turn(): Promise<void> {
  return new Promise((resolve) => {
    const ch = new MessageChannel();
    ch.port1.onmessage = () => {
      ch.port1.close();
      resolve();
    };
    ch.port2.postMessage(0);
  });
}
