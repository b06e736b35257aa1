export { default } from './saved/SavedPage';
