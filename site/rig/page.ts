// Pim's poses: each pose of the rig by its name, written on with the ink.
import { POSES, draw, type PimPose } from '../../shared/rig/rig';

const SAYS: Record<PimPose, string> = {
  idle: 'In the chat, waiting to be asked.',
  answering: 'In the chat, while he answers.',
  resting: 'While he rests: no peeks, no tips.',
  peeking: 'Beside a peek, with one short line.',
  brand: 'On the brand page, brush in paw.',
  bow: 'On the brand page: bow in.',
};

function start(): void {
  const list = document.getElementById('rgPoses');
  if (!list) return;
  const hosts = POSES.map((pose) => {
    const li = document.createElement('li');
    li.className = 'card rg-pose';
    li.dataset.pose = pose;
    const fig = document.createElement('div');
    const name = document.createElement('h2');
    name.textContent = pose;
    const line = document.createElement('p');
    line.className = 'muted';
    line.textContent = SAYS[pose];
    li.append(fig, name, line);
    list.append(li);
    draw(fig, pose, { label: 'Pim, ' + pose, ink: true });
    return [fig, pose] as const;
  });
  document.getElementById('rgAgain')?.addEventListener('click', () => {
    for (const [fig, pose] of hosts) draw(fig, pose, { ink: true });
  });
  // the note shows while he is off (the root's class, followed by the chat on every page)
  const off = document.getElementById('rgOff');
  if (off) off.hidden = false;
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
else start();
