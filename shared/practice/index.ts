// The practice calendar's page script: publishes PimPractice.
import './practice.css';
import { iso } from '../days/days';
import { pageStorage } from '../store-kit/storage';
import { drawCalendar, level, readDays, statsOf, storedDays } from './calendar';
import type { PimPracticeApi } from './types';

const api: PimPracticeApi = {
  days: () => storedDays(pageStorage()),
  stats: (days) => statsOf(days ? readDays(days) : new Map(Object.entries(storedDays(pageStorage())))),
  calendar: (element, options = {}) =>
    drawCalendar(element, options, () => (options.days ? readDays(options.days) : new Map(Object.entries(storedDays(pageStorage()))))),
  level,
  iso: (d) => iso(d),
};

if (!window.PimPractice) window.PimPractice = api;
