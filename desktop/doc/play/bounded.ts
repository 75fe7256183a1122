// A step that may never settle (a decode the engine drops, a file that never
// arrives) is given a bound: past it, the promise fails with a clear message.

export const SLOW = 'That took too long and was stopped.';

/** The promise, or a failure with the message once `ms` have passed first. */
export function bounded<T>(p: Promise<T>, ms: number, message: string = SLOW): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, fail) => {
    timer = setTimeout(() => fail(new Error(message)), ms);
  });
  return Promise.race([p, late]).finally(() => clearTimeout(timer));
}
